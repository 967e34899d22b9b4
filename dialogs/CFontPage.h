#pragma once
// What the pages of "Font Setting" share: the report list of font slots,
// the owner (the tab dialog), the context menu with its test hook, and the
// rule that a font an element of a page uses is not removed.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class CDlgFontTab;
class CExListCtrl;

class CFontPage : public QWidget {
public:
    // Commands of the pages' context menus; kSeparator stands for a line.
    enum Command : int { kSeparator = 0, kCommandSelect, kCommandBuild, kCommandRemove };
    struct MenuItem {
        int command = kSeparator;
        QString text;
        bool operator==(const MenuItem&) const = default;
    };
    // Answers a context menu in place of the user (tests): the command
    // picked, or kSeparator for none.
    using MenuHook = std::function<int(const std::vector<MenuItem>& items, const QPoint& at)>;
    static void SetMenuHook(MenuHook hook);

    CExListCtrl* List() const { return m_wndList; }
    // The menu of the selected row, in order; empty for none.
    virtual std::vector<MenuItem> ContextMenu() const = 0;
    virtual void RunCommand(int command) = 0;
    // Shows ContextMenu() at the global point and runs the picked command.
    void OnContextMenu(const QPoint& globalPoint);

    CDlgFontTab* m_pOwner = nullptr;

protected:
    explicit CFontPage(QWidget* parent);

    // A menu entry with its text from the UI text table.
    static MenuItem item(int command);
    static MenuItem separator() { return {}; }
    // The first selected row, -1 for none.
    int selectedRow() const;
    // The slot pages keep a row's slot id + kSlotRowBase as its item data:
    // the selected row's slot, or 0 for none.
    static constexpr int kSlotRowBase = 195;
    uint16_t selectedSlot() const;
    // True, after telling the user "<name>\r\nFont in use!", when an
    // element of a page (open or stored, global pages too) uses the font;
    // also, naming the page, when a stored page cannot be read, as it may.
    bool refuseFontInUse(const QString& name);
    // Every element of every page that used `oldName` takes `newName`
    // (nothing for an empty old name); pages that could not be rewritten
    // are named in output lines.
    static void renameInPages(const QString& oldName, const QString& newName);
    // The properties pane's font lists follow the library.
    static void postFontListChanged();
    static void setProjectModified();

    CExListCtrl* m_wndList;
};
