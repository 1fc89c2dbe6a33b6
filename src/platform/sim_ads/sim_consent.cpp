/*
 * Settles whether ads may be requested, and whether only non-personalised ones, by using a stored
 * answer, a preset one or a panel put to the player. A gather only queues its completion and sets
 * a due time; frame_end does the work once that time has come, and either finishes at once or
 * opens the panel, whose buttons lead to answer. Each route ends in finish, which hands the
 * waiting completions to the main-thread queue. While the panel is up, game time is held and the
 * game's keys are withheld.
 */
#include "platform/sim_ads/sim_consent.h"

#include "platform/input.h"
#include "platform/log.h"
#include "platform/sim_ads/ad_layer.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace engine {
namespace {

constexpr Vec4 kInk{0.10f, 0.11f, 0.14f, 1.0f};
// While the panel asks, the game behind it stands still, as behind a
// full-screen ad.
constexpr const char* kTimeHolder = "AdConsent";

Object& node(World& world, std::string_view name, Object& parent, Vec2 anchor, Vec2 size, Vec2 offset = Vec2(0.0f)) {
  Object& o = world.scene().create(name, &parent);
  o.add_component<UiRect>().place(anchor, size, offset);
  return o;
}

UiText& text(Object& o, std::string_view s, float size, Vec4 color, bool bold) {
  auto& t = o.add_component<UiText>();
  t.text = std::string(s);
  t.font_size = size;
  t.color = color;
  t.bold = bold;
  t.wrap = true;
  return t;
}

}  // namespace

SimConsent::SimConsent(World& world, ConsentSettings settings) : world_(world), settings_(settings) {}

// The form is kept across scene loads, so no load would remove it, and its buttons call back into
// this object. The hold is released here in case the panel is still up.
SimConsent::~SimConsent() {
  world_.time().hold(kTimeHolder, false);
  if (Object* f = form_.get()) world_.scene().destroy(*f);
}

// Anything but the two known strings counts as no answer, so the question is put again. In a world
// without a store the answer lasts only as long as this object.
std::optional<std::string> SimConsent::stored() const {
  if (!world_.has_store()) return unstored_;
  const auto value = world_.store().value(kStoreKey);
  const std::string* answer = value ? std::get_if<std::string>(&*value) : nullptr;
  if (!answer || (*answer != kAccepted && *answer != kDeclined)) return std::nullopt;
  return *answer;
}

bool SimConsent::can_request_ads() const { return stored().has_value(); }
// False also while there is no answer yet, so it says nothing until can_request_ads is true.
bool SimConsent::non_personalized() const { return stored() == kDeclined; }

AdConsent::Status SimConsent::status() const {
  // An answer kept from an earlier run counts before any refresh has been made.
  if (stored()) return Status::obtained;
  return refreshed_ ? Status::required : Status::unknown;
}

void SimConsent::gather(std::function<void(std::optional<std::string> error)> completion) {
  waiting_.push_back(std::move(completion));
  if (gathering_) return;  // one refresh answers every caller
  gathering_ = true;
  refresh_due_ = world_.time().real_time() + settings_.refresh_seconds;
}

void SimConsent::store_answer(bool accept) {
  const char* answer = accept ? kAccepted : kDeclined;
  if (!world_.has_store()) {
    unstored_ = answer;
    return;
  }
  world_.store().set_string(kStoreKey, answer);
  if (!world_.store().save()) world_.log().error("AdConsent: the answer could not be saved; the next run asks again");
}

void SimConsent::finish(std::optional<std::string> error) {
  gathering_ = false;
  std::vector<std::function<void(std::optional<std::string>)>> done;
  // Emptying the list first means each completion is posted once, and a later gather starts a new
  // refresh with its own callers.
  done.swap(waiting_);
  for (auto& completion : done) {
    if (completion) world_.main_thread().post([completion, error] { completion(error); });
  }
}

bool SimConsent::form_shown() const { return content_ && content_->active_in_hierarchy(); }

bool SimConsent::answer(bool accept) {
  // A second click in the same frame finds the content inactive and changes nothing.
  if (!form_shown()) return false;
  // Stored before finish posts the completions, so they find the new answer in place.
  store_answer(accept);
  // Only its content goes now: this runs inside the UI's pointer handling,
  // which still walks this frame's layout. The canvas goes at the frame's end.
  content_->set_active(false);
  world_.time().hold(kTimeHolder, false);
  // The content is already inactive, so frame_begin needs this number to know that the current
  // frame's keys still belong to the panel.
  answered_in_frame_ = world_.time().frame();
  finish(std::nullopt);
  return true;
}

void SimConsent::frame_begin() {
  // The key that answered (Enter) is the panel's too.
  if (form_shown() || answered_in_frame_ == world_.time().frame()) world_.input().withhold_keys();
}

void SimConsent::frame_end() {
  if (Object* f = form_.get(); f && f->active_self() && !form_shown()) f->set_active(false);
  // gathering_ stays true while the player decides, so without the form_shown test the panel would
  // be opened again each frame. The 1e-9 absorbs rounding: with a due time of 10.2, a clock at
  // 10.1999999999 counts as due instead of costing one more frame.
  if (!gathering_ || form_shown() || world_.time().real_time() + 1e-9 < refresh_due_) return;
  refreshed_ = true;
  if (stored()) {
    finish(std::nullopt);
    return;
  }
  switch (settings_.answer) {
    case ConsentAnswer::accept:
    case ConsentAnswer::decline:
      store_answer(settings_.answer == ConsentAnswer::accept);
      finish(std::nullopt);
      return;
    case ConsentAnswer::fail:
      // Nothing is stored, so status reads required from here on and a later gather tries again.
      finish("Consent information could not be refreshed: the consent service is unreachable.");
      return;
    case ConsentAnswer::ask: show_form(); return;
  }
}

void SimConsent::show_form() {
  ++forms_shown_;
  sim_ads::let_go_of_the_game(world_);
  world_.time().hold(kTimeHolder, true);
  // A panel built earlier is switched back on; both objects need it, since answer turns off the
  // content and frame_end the canvas.
  if (Object* f = form_.get(); f && content_) {
    f->set_active(true);
    content_->set_active(true);
    return;
  }
  Scene& scene = world_.scene();
  Object& form = scene.create("ConsentForm");
  form.add_component<UiRect>();
  form.add_component<UiCanvas>().sort_order = kCanvasOrder;
  scene.keep_across_loads(form);

  Object& content = scene.create("ConsentContent", &form);
  content.add_component<UiRect>().stretch();
  Object& dim = scene.create("ConsentDim", &content);
  dim.add_component<UiRect>().stretch();
  dim.add_component<UiImage>().color = {0.0f, 0.0f, 0.0f, 0.65f};

  Object& panel = node(world_, "ConsentPanel", content, {0.5f, 0.5f}, {680.0f, 400.0f});
  panel.add_component<UiImage>().color = {0.95f, 0.96f, 0.98f, 1.0f};
  Object& title = node(world_, "ConsentTitle", panel, {0.5f, 0.0f}, {620.0f, 50.0f}, {0.0f, 34.0f});
  text(title, "Your privacy", 34.0f, kInk, true);
  Object& body = node(world_, "ConsentText", panel, {0.5f, 0.0f}, {600.0f, 170.0f}, {0.0f, 100.0f});
  text(body,
       "Moto Ridge is free to play because it shows ads. May our ad partner use data about this device to show you "
       "ads that suit you? If you decline you still see ads, only they are not personalised.",
       21.0f, {0.25f, 0.27f, 0.32f, 1.0f}, false);

  auto choice = [&](std::string_view name, std::string_view caption, Vec2 offset, Vec4 color, Vec4 ink, bool accept) {
    Object& o = node(world_, name, panel, {0.5f, 1.0f}, {230.0f, 64.0f}, offset);
    o.add_component<UiImage>().color = color;
    // Captures by value, because the click comes long after `choice` and its parameters are gone.
    o.add_component<UiButton>().on_click.add([this, accept] { answer(accept); });
    Object& label = scene.create("Text", &o);
    label.add_component<UiRect>().stretch();
    text(label, caption, 26.0f, ink, true);
  };
  // The two offsets are 270 apart and each button is 230 wide, which leaves a gap of 40 between
  // them.
  choice("ConsentDecline", "Decline", {-135.0f, -34.0f}, {0.82f, 0.84f, 0.88f, 1.0f}, kInk, false);
  choice("ConsentAccept", "Accept", {135.0f, -34.0f}, {0.16f, 0.55f, 0.34f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, true);
  form_ = &form;
  content_ = &content;
}

}  // namespace engine
