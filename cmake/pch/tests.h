// The window set and the test framework, compiled once for every test
// program.
#pragma once

#include "widgets.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
