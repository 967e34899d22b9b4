#pragma once
// The pointer of the page canvas while an element tool is chosen: a cross
// whose centre is the hot spot, with a badge naming what the tool makes.
#include <QCursor>
#include <QString>

// The cursor number of a tool code (383 for the arrow and any code that is
// no tool), as the cursor table numbers them.
int ToolCursorResource(int tool);
// The badge text of a cursor number.
QString ToolCursorLabel(int resource);
// The cursor of a tool code; the same object for the same code.
const QCursor& ToolCursor(int tool);
