#pragma once
// Tree files as a program of an older version wrote them, laid out from the
// tree file's format (a "TNode" per node with its name and its kind), and
// the children of a tree node, for the tests that read them.
#include "tree/CFileView.h"

#include <QByteArray>
#include <QStringList>
#include <QTreeWidgetItem>

namespace treetest {

// The kinds of the children of a node, in order.
inline QList<int> childKinds(QTreeWidgetItem* parent)
{
    QList<int> out;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        out << CFileView::KindOf(parent->child(i));
    return out;
}

// The texts of the children of a node, in order.
inline QStringList childTexts(QTreeWidgetItem* parent)
{
    QStringList out;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}

// The tree file of the project "Demo": the roots an older program knew,
// with the timers and a system register as it wrote them, and a folder
// "Menus" under "Pages" holding the page PG0000; the roots named in
// `leftOut` (by their stored names) are not in it, nor is the 16-bit root
// when `with16Bit` is false.
inline QByteArray olderTreeFile(const QStringList& leftOut, bool with16Bit = true)
{
    const auto node = [&](const char* name, int type, const QByteArray& children = {}) -> QByteArray {
        if (leftOut.contains(QString::fromUtf8(name)))
            return {};
        const QByteArray head = QByteArray("<TNode name=\"") + name + "\" type=\"" + QByteArray::number(type) + "\"";
        return children.isEmpty() ? head + "/>" : head + ">" + children + "</TNode>";
    };
    QByteArray timers;
    for (int n = 0; n < 8; ++n)
        timers += QByteArray("<TNode name=\"0x02FF") + QByteArray::number(0xE0 + 4 * n, 16).toUpper() + "-Timer" +
                  QByteArray::number(n) + "\" type=\"" + QByteArray::number(1361 + n) + "\"/>";
    const QByteArray variables =
        node("String Variables", 1287, "<TNode name=\"0x000000-BUFF\" type=\"20560\"/>") +
        (with16Bit ? node("16 Bit Number Variables", 1297) : QByteArray()) +
        node("32 Bit Number Variables", 1281, timers) + node("64 Bit Number Variables", 1284) +
        node("Graph Variables", 1792) + node("Bitmap Variables", 1537) +
        node("System Registers", 1360, "<TNode name=\"0xFFFF00-Timer_Ctrl0\" type=\"1369\"/>");
    return "<Project><TNode name=\"Demo\" type=\"0\">" +
           node("Pages", 256, "<TNode name=\"Menus\" type=\"257\"><TNode name=\"PG0000\" type=\"258\"/></TNode>") +
           node("Global Pages", 272) + node("Background Images", 768) + node("Icons", 512) +
           node("Animations", 1024) + node("Variables(VP)", 1280, variables) + node("USR.BIN", 1540) +
           node("USB Access Lock", 1539) + "</TNode></Project>";
}

// Gives the node `name` of kind `kind` of a tree file, written empty as the
// writer writes it, the nodes `children`; false when the file does not
// hold that empty node exactly once.
inline bool putIntoEmptyNode(QByteArray& treeFile, const QByteArray& name, int kind, const QByteArray& children)
{
    const QByteArray head = "<TNode name=\"" + name + "\" type=\"" + QByteArray::number(kind) + "\"";
    if (treeFile.count(head + "/>") != 1)
        return false;
    treeFile.replace(head + "/>", head + ">" + children + "</TNode>");
    return true;
}

} // namespace treetest
