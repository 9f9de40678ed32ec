#pragma once
// A shared window service reaching up to the main window: the floor check must refuse it.
#include "app/MdiParent.h"
