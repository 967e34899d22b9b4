#pragma once
// The List tool's settings: the result of the "Create Table" dialog and
// what the work area hands its list generator.
#include <QString>

#include <cstdint>

struct ListGridSettings {
    int m_nRows = 3;              // 1 to 170
    int m_nCols = 3;              // 1 to 170
    char m_chAddressOrder = 'Z';  // 'Z' along each row, 'N' down each column
    QString m_strFirstAddress;    // address of the first cell, "0x%06X"
    QString m_strAlignment;       // "Center", "Left", "Right" or empty
    int m_bAutoHeight = 1;        // the row height is the font's height
    QString m_strFontName;
    uint32_t m_fontColor = 0x0000FF;
    int m_bBorder = 0;            // border, grid and background into the page picture
    int m_nBorderWidth = 1;
    uint32_t m_borderColor = 0;
    int m_nCellSpacing = 0;       // page pixels
    int m_bFillBackground = 0;
    uint32_t m_fillColor = 0xC0DCC0;
};
