// The console reaching up to start-up: the floor check must refuse it.
#include "app/AppStartup.h"
