#pragma once
// A register-layer file that reaches up to a service: the floor check must refuse it.
#include "link/TestRecordMgr.h"
