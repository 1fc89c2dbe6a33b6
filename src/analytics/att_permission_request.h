// AttPermissionRequest: a placeholder on the analytics object. The tracking
// permission is asked for by GameAnalyticsInitializer; this component does
// nothing at creation and has no operation.
#pragma once

#include "platform/scene.h"

class AttPermissionRequest : public engine::Component {};
