#include "app/AppStartup.h"

#include "app/MdiParent.h"

namespace AppStartup {

void Main()
{
    MdiParent::hideForm();
    MdiParent::unloadForm();
}

} // namespace AppStartup
