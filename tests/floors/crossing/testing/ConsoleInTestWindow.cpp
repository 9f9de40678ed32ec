// The test window reaching up to the console that opens it: the floor check must refuse it.
#include "console/mainForm.h"
