// Every dialog control.
#pragma once

#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
