// AlertMessage: the one alert panel of a scene, reached through Instance.
//
// It shows a title and a message in one of four forms: a plain alert that a
// tap on the panel closes, an alert with an OK button, a question with Yes
// and No buttons that calls back the caller's action for the answer, and an
// alert that hides itself after a given time of game time. The dialogue box
// is as wide as the canvas less a margin, and as tall as the wrapped message.
//
// The scene sets every reference (all but tempText); content/alert_panel
// builds such a panel. The component sits on an object that stays shown
// (above alertPanel), so that Instance is set when the scene starts and the
// close-on-tap is added to alertPanel when the component is enabled.
#pragma once

#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/ui.h"

#include <functional>
#include <optional>
#include <string>

class AlertMessage : public engine::Component {
 public:
  /// A caller's answer callback; the caller owns what it captures.
  using Action = std::function<void()>;
  /// A title may be absent (std::nullopt) or empty: either hides the title row.
  using Title = std::optional<std::string>;

  // --- Fields, in declaration order -------------------------------------------
  static inline engine::Ref<AlertMessage> Instance;  ///< the live panel; set at creation
  engine::ObjectRef alertPanel;                      ///< scene: the whole panel, shown and hidden as one
  engine::Ref<engine::UiRect> titleBoxRect;          ///< scene: the title box; no operation reads it
  engine::Ref<engine::UiText> titleText;             ///< scene: the title; its parent object is the title row
  engine::Ref<engine::UiRect> dialogueBoxRect;       ///< scene: the box around the message; resized to fit it
  engine::Ref<engine::UiText> messageText;           ///< scene: the message
  int paddingPercentageHorizontal = 20;              ///< percent of the canvas width left free beside the box
  Action Yes;                                        ///< callback of the Yes answer; kept until the next question
  Action No;                                         ///< callback of the No answer; kept until the next question
  engine::SequenceHandle alertCoroutine;             ///< the running auto-hide sequence, if any
  engine::Ref<engine::UiButton> yesButton;           ///< scene
  engine::Ref<engine::UiButton> noButton;            ///< scene
  engine::Ref<engine::UiButton> okayButton;          ///< scene
  bool showAlertCalled = false;                      ///< an alert that waits for the user is up
  engine::Ref<engine::UiRect> canvasRect;            ///< scene: the canvas whose width limits the box
  engine::Ref<engine::UiText> tempText;              ///< destroyed with the panel if set; nothing sets it

  // --- Showing and hiding -----------------------------------------------------
  /// A plain alert: no buttons; a tap on the panel closes it.
  void ShowAlert(const Title& title, const std::string& message);
  /// An alert with an OK button that closes it; taps elsewhere do nothing.
  void ShowAlert_Ok(const Title& title, const std::string& message);
  /// A question: Yes calls `yes`, No calls `no` (either may be empty), then
  /// the panel hides; taps elsewhere do nothing.
  void ShowAlert_YesNo(const Title& title, const std::string& message, Action yes, Action no);
  /// An alert that hides itself after `maxDisplayTime` seconds of game time
  /// (0 or less: shown and hidden within the call); a tap closes it sooner.
  void ShowAlert_AutoHide(const Title& title, const std::string& message, float maxDisplayTime);
  /// Hides the panel.
  void HideAlert();

  // --- Building blocks ----------------------------------------------------------
  void SetAlertPanelTexts(const Title& title, const std::string& message);
  /// Shows or hides each button's object.
  void SetAlertPanelButtons(bool showYesButton, bool showNoButton, bool showOkayButton);
  /// Shows the panel and sizes the dialogue box to the canvas and the message.
  void ShowAlertPanel();
  /// Width for the dialogue box in canvas units: the canvas width less
  /// paddingPercentageHorizontal percent of it.
  float GetCanvasMaxWidth();
  void OnClick_YesButton();
  void OnClick_NoButton();
  /// Adds one close-on-tap entry to alertPanel's pointer relay (adding the relay if needed).
  void RegisterCloseEvent();
  /// Removes alertPanel's pointer relay with all its entries.
  void UnregisterCloseEvent();
  /// The auto-hide sequence: shows the panel, counts scaled game time frame
  /// by frame, and hides the panel unless an alert that waits for the user
  /// was shown meanwhile.
  engine::Sequence ShowAndHideAlert(float displayTime);

  // --- Hooks --------------------------------------------------------------------
  void awake() override;       ///< becomes Instance, or destroys its object if there is one
  void start() override;       ///< connects the three buttons
  void on_enable() override;   ///< RegisterCloseEvent
  void on_disable() override;  ///< UnregisterCloseEvent
  void on_destroy() override;  ///< destroys tempText's object

 private:
  void ShowTitleRow(const Title& title);
};
