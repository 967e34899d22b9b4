#pragma once
// The program's four built-in keyboard bitmaps, painted when asked: 513
// the large number pad (800 x 480), 514 the small one (320 x 240), 515 the
// large letter keyboard (480 x 360), 516 the small one (240 x 180). Each
// shows its keyboard at the top-left corner, the input line and the keys
// where the keyboard records put them, on black.
#include <QImage>

// A null image for any other number.
QImage BuiltInKeyboardBitmap(int resourceId);
