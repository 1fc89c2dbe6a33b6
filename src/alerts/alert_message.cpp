#include "alerts/alert_message.h"

void AlertMessage::ShowAlert(const Title& title, const std::string& message) {
  showAlertCalled = true;
  RegisterCloseEvent();
  SetAlertPanelTexts(title, message);
  SetAlertPanelButtons(false, false, false);
  ShowTitleRow(title);
  ShowAlertPanel();
}

void AlertMessage::ShowAlert_Ok(const Title& title, const std::string& message) {
  showAlertCalled = true;
  UnregisterCloseEvent();
  SetAlertPanelTexts(title, message);
  SetAlertPanelButtons(false, false, true);
  ShowTitleRow(title);
  ShowAlertPanel();
}

void AlertMessage::ShowAlert_YesNo(const Title& title, const std::string& message, Action yes, Action no) {
  showAlertCalled = true;
  UnregisterCloseEvent();
  SetAlertPanelTexts(title, message);
  SetAlertPanelButtons(true, true, false);
  ShowTitleRow(title);
  Yes = std::move(yes);
  No = std::move(no);
  ShowAlertPanel();
}

void AlertMessage::ShowAlert_AutoHide(const Title& title, const std::string& message, float maxDisplayTime) {
  showAlertCalled = false;
  RegisterCloseEvent();
  SetAlertPanelTexts(title, message);
  SetAlertPanelButtons(false, false, false);
  ShowTitleRow(title);
  // Stopping a sequence that has already ended does nothing.
  stop_sequence(alertCoroutine);
  alertCoroutine = start_sequence("ShowAndHideAlert", ShowAndHideAlert(maxDisplayTime));
}

void AlertMessage::HideAlert() {
  showAlertCalled = false;
  alertPanel->set_active(false);
}

void AlertMessage::SetAlertPanelTexts(const Title& title, const std::string& message) {
  titleText->text = title.value_or(std::string());
  messageText->text = message;
}

void AlertMessage::SetAlertPanelButtons(bool showYesButton, bool showNoButton, bool showOkayButton) {
  yesButton->object().set_active(showYesButton);
  noButton->object().set_active(showNoButton);
  okayButton->object().set_active(showOkayButton);
}

void AlertMessage::ShowTitleRow(const Title& title) {
  // A blank title still has a row; only an absent or empty one hides it.
  if (engine::Object* row = titleText->object().parent()) row->set_active(title.has_value() && !title->empty());
}

void AlertMessage::ShowAlertPanel() {
  alertPanel->set_active(true);
  messageText->wrap = true;
  messageText->overflow = true;
  // Two passes: the message's height depends on its width, which follows the
  // box's, so the second pass reads the height at the new width.
  for (int pass = 0; pass < 2; ++pass) {
    dialogueBoxRect->set_size({GetCanvasMaxWidth(), messageText->preferred_height()});
  }
}

float AlertMessage::GetCanvasMaxWidth() {
  const float w = canvasRect->size().x;
  return w + w * (static_cast<float>(paddingPercentageHorizontal) / -100.0f);
}

void AlertMessage::OnClick_YesButton() {
  // Called through a copy: the answer may ask the next question, which
  // replaces Yes while it runs.
  if (Yes) {
    const Action answer = Yes;
    answer();
  }
  HideAlert();
}

void AlertMessage::OnClick_NoButton() {
  if (No) {
    const Action answer = No;
    answer();
  }
  HideAlert();
}

void AlertMessage::RegisterCloseEvent() {
  // A second panel destroys itself at creation and is still enabled once:
  // nothing may be added to an object on its way out.
  if (alertPanel->destroying()) return;
  auto* relay = alertPanel->get_component<engine::UiPointerRelay>();
  if (!relay) relay = &alertPanel->add_component<engine::UiPointerRelay>();
  relay->add(engine::PointerEvent::click, [self = engine::Ref<AlertMessage>(this)] {
    if (self) self->HideAlert();
  });
}

void AlertMessage::UnregisterCloseEvent() {
  engine::Object* panel = alertPanel.get();
  auto* relay = panel ? panel->get_component<engine::UiPointerRelay>() : nullptr;
  if (!relay) return;
  relay->entries.clear();
  scene().destroy(*relay);
}

engine::Sequence AlertMessage::ShowAndHideAlert(float displayTime) {
  ShowAlertPanel();
  float elapsed = 0.0f;
  while (elapsed < displayTime && !showAlertCalled) {
    elapsed += time().delta();
    co_await engine::next_frame();
  }
  if (!showAlertCalled) HideAlert();
}

void AlertMessage::awake() {
  if (Instance && Instance.get() != this) {
    scene().destroy(object());
    return;
  }
  Instance = this;
}

void AlertMessage::start() {
  // The buttons may outlive the panel: the handlers check it is still there.
  const engine::Ref<AlertMessage> self(this);
  yesButton->on_click.add([self] {
    if (self) self->OnClick_YesButton();
  });
  noButton->on_click.add([self] {
    if (self) self->OnClick_NoButton();
  });
  okayButton->on_click.add([self] {
    if (self) self->HideAlert();
  });
}

void AlertMessage::on_enable() { RegisterCloseEvent(); }

void AlertMessage::on_disable() { UnregisterCloseEvent(); }

void AlertMessage::on_destroy() {
  if (tempText) scene().destroy(tempText->object());
}
