// A window that asks for a text by number: the floor check must refuse it.
#include "resources/MessageTable.h"
QString text() { return MessageTable::text(182); }
