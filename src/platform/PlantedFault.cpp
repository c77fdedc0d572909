#include "platform/PlantedFault.h"

namespace planted_fault {

Fault g_planted = Fault::None;

}  // namespace planted_fault
