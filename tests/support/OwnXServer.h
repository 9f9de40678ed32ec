#pragma once

#include <QString>

#include <optional>

// Runs a test executable on a private X server (Xvfb) with Qt's xcb
// platform, for what only the window system does: Qt takes its platform
// once per process and the server must be up before then, so the first run
// starts the server and runs the executable again on it.
namespace OwnXServer {

// In the first run: starts the server, runs this executable again on it
// with the same arguments and returns its exit code. In the run on the
// server: nothing, and the caller goes on to its tests.
std::optional<int> runAgainOnIt(int argc, char **argv);

// In the run that was to be on the server: why there is none (Xvfb or
// xdotool missing, or the server did not start); empty when it runs.
QString whyNone();

} // namespace OwnXServer
