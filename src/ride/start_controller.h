// StartController: marks a level's start point. The level loader finds the
// start by the object name "Start"; this component only says what the
// object is for. It has no behaviour in the game.
#pragma once

#include "platform/scene.h"

class StartController : public engine::Component {};
