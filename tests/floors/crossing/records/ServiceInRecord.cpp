// A record that reaches up to a service: the floor check must refuse it.
#include "link/testkitStringMgr.h"
