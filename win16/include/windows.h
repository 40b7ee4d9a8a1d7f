// The Windows 3.1 API of this platform. Programs include this file only.
#pragma once

#include "w16/types.h"
#include "w16/kernel_api.h"
#include "w16/gdi_api.h"
#include "w16/user_api.h"
#include "w16/menu_api.h"
#include "w16/control_api.h"
