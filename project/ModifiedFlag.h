#pragma once
// The open project's modified flag, which every change of the project's
// data sets to 1 and a save clears, with a count of the times it was set:
// a save that finds the count moved since it began has not written every
// change, and leaves the project modified.
class ModifiedFlag {
public:
    ModifiedFlag& operator=(int value)
    {
        m_value = value;
        if (value)
            ++m_sets;
        return *this;
    }
    operator int() const { return m_value; }
    // How many times the flag was set, ever.
    unsigned Sets() const { return m_sets; }

private:
    int m_value = 0;
    unsigned m_sets = 0;
};
