#pragma once

namespace Peltrax::Infrastructure {

// 0 connected (plugged in); any other value disconnected (1 is what the warehouse sends).
enum ConnectionState : int
{
};

} // namespace Peltrax::Infrastructure
