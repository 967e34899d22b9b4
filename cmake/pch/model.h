// The core set and the Qt Gui headers that the model sources include most.
// No widget header: model code that reaches for one still fails to compile.
#pragma once

#include "core.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
