#pragma once

namespace AppStartup {

// The program's start: loads the main window hidden (which runs the start-up
// road to its end), then unloads what is left so that the program ends.
void Main();

} // namespace AppStartup
