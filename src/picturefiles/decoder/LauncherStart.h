// Starting a launcher: an executable of its own, exec'd with nothing of the
// program's but its channel.
#pragma once

#include "picturefiles/decoder/LauncherProcess.h"

#include <memory>
#include <string>

namespace tq::decoders {

// Starts a launcher of the decode named decodeName (empty: the program's);
// null when it could not be started.
std::shared_ptr<Launcher> startLauncher(const std::string& decodeName);

} // namespace tq::decoders
