// AttPermissionRequest: a component of the analytics object with no work of
// its own. The tracking permission is asked for by GameAnalyticsInitializer;
// this component does nothing at creation and has no operation.
#pragma once

#include "platform/scene.h"

class AttPermissionRequest : public engine::Component {};
