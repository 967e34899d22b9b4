#pragma once
// The 45 pictures of the resource tree's nodes, 15 x 15 pixels each, by
// their index in the node image list, and the index each node kind shows.
#include <QIcon>

// The picture of that index (0 open folder, 1 document, 2 page list root,
// 3 page, 4 and 5 icons, 6 and 7 background images, 8 and 9 animations,
// 10 variables root, 11 to 20 the 32-bit, 64-bit, string, bitmap and graph
// roots and VPs, 21 and 22 the USB lock without and with a password, 23 and
// 24 closed and open locks, 25 and 26 fonts, 27 and 28 the 16-bit root and
// VP, 29 and 30 user files, 31 system registers, 32 to 39 timers, 40 system
// register, 41 list root, 42 script, 43 and 44 icon libraries); an empty
// icon for another index.
QIcon NodeImage(int index);
// The image index of a node kind; `hasPassword` picks the lock's picture.
int NodeImageIndex(int kind, bool hasPassword = false);
