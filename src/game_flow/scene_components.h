// The small components that lead the app from its first scene to the game:
// `SceneLoad` moves on to scene 1 at once, `loading` loads a named scene
// after 4 seconds of real time (a splash), and `DontDestroyOnLoad` keeps its
// object alive across scene loads.
#pragma once

#include "platform/scene.h"
#include "platform/sequence.h"

#include <string>

class loading : public engine::Component {
 public:
  std::string sceneName;  ///< scene: the scene to load after the wait

  void on_enable() override;
  engine::Sequence Loading();
};

class SceneLoad : public engine::Component {
 public:
  void start() override;
};

class DontDestroyOnLoad : public engine::Component {
 public:
  void start() override;
};
