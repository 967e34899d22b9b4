#pragma once
// Readable QString values in the failure messages of the project tests.
#include "TestSupport.h"
