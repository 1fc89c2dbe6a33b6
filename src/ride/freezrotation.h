// freezrotation: keeps its object at a fixed orientation relative to its
// parent, whatever the parent does (a label or marker that must stay upright).
#pragma once

#include "platform/scene.h"

class freezrotation : public engine::Component {
 public:
  void update() override;
};
