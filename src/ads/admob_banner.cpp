// Banners: a table of slots, one per banner unit, each with its own size and
// place on the screen. A slot loads on its first show request; while a
// full-screen ad is in front the banners on screen are hidden and
// remembered, and half a second of real time after it closed they come back.
#include "ads/admob_manager.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

const char* bool_text(bool value) { return value ? "True" : "False"; }

// An empty ID counts as blank, since all_of over no characters is true. The range from '\t' to
// '\r' takes in tab, line feed, vertical tab, form feed and carriage return.
bool null_or_white_space(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

// Builds a new view on each call instead of reusing the old one, attaches its handlers and starts
// the load; the outcome arrives through on_loaded or on_load_failed. CanShowBanner is not
// consulted here, so a direct call also reloads a slot that is already on screen.
void AdmobManager::LoadAndShow_BannerAd(int index) {
  PrintStatus("_Banner LoadAndShow called ");
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_BannerAdUnit.empty()) {
    PrintStatus(fmt::format("_BannerAdUnit {} is Null", index));
    return;
  }
  // Start_Banner sizes the view, flag and ID lists to the unit list, so this one check covers the
  // lists indexed below. Until it has run, the view list is empty and every index is refused.
  if (!in_bounds(index, _bannerViews.size())) {
    PrintStatus(fmt::format("Index for _bannerViews {} is Out of Bound", index));
    return;
  }
  const auto slot = static_cast<std::size_t>(index);
  if (_bannerViews[slot]) Destroy_BannerAd(index);

  _bannerAd& unit = _BannerAdUnit[slot];
  const engine::BannerSize size = unit._AdSize().value_or(engine::BannerSize::banner());
  engine::MobileAds* ads = sdk();
  // Has to come after Destroy_BannerAd, which clears this flag; on_loaded would otherwise take the
  // slot for unwanted and hide the fresh banner.
  _bannerShowing[slot] = true;
  if (!ads) return;  // no network: the slot stays wanted, as if its load never came
  _bannerViews[slot] = ads->create_banner(_BannerAdId[slot], size, unit._AdPosition);
  engine::BannerView& view = *_bannerViews[slot];
  view.slot = index;  // so the network can say which of the game's banners it draws

  const engine::Ref<AdmobManager> self(this);
  view.on_loaded = [self, index, slot] {
    AdmobManager* m = self.get();
    if (!m || slot >= m->_bannerViews.size()) return;
    m->_bannerLoaded[slot] = true;
    if (!m->_bannerShowing[slot]) {
      // Hidden (by the game or for a full-screen ad) before its ad came:
      // the hide is refused now, since the slot is no longer wanted, so the
      // view itself is kept off the screen until a show asks for it again.
      m->Hide_BannerAd(index);
      if (m->_bannerViews[slot]) m->_bannerViews[slot]->hide();
    }
  };
  // Drops the loaded flag and starts no retry. Once the slot has been hidden, the next
  // Show_BannerAd finds the flag false and builds a new view.
  view.on_load_failed = [self, index, slot](const engine::AdError& error) {
    AdmobManager* m = self.get();
    if (!m || slot >= m->_bannerViews.size()) return;
    m->_bannerLoaded[slot] = false;
    m->PrintStatus(fmt::format("_bannerViews {} Banner ad failed to load with error: {}", index, error.message), true);
  };
  view.events.on_paid = [self, slot](const engine::AdValue& value) {
    AdmobManager* m = self.get();
    if (m && slot < m->_BannerAdId.size()) m->ReportRevenue(Format::banner, m->_BannerAdId[slot], value);
  };
  view.events.on_impression = [] {};
  view.events.on_clicked = [self, index] {
    if (AdmobManager* m = self.get()) m->PrintStatus(fmt::format("_bannerViews {} Banner ad recorded a click.", index));
  };
  view.events.on_opened = [self, index] {
    if (AdmobManager* m = self.get())
      m->PrintStatus(fmt::format("_bannerViews {} Banner view full screen content opened.", index));
  };
  view.events.on_closed = [self, index] {
    if (AdmobManager* m = self.get())
      m->PrintStatus(fmt::format("_bannerViews {} Banner view full screen content closed.", index));
  };

  engine::AdRequest request;
  // _AdSize() gives a collapsible unit the plain 320 x 50 size, so these extras are what sets its
  // request apart from that of a Banner unit.
  if (unit.adSize == _bannerAd::BannerAdSize::collapsible) {
    request.extras["collapsible"] = "bottom";
    request.extras["collapsible_request_id"] = _BannerAdId[slot];
  }
  // Comes last, so that the handlers are in place before a result can arrive.
  view.load(request);
}

// Says yes for a slot with a non-blank ID that is neither wanted already nor set aside for a
// full-screen ad. The view need not exist yet, as Show_BannerAd creates it on demand.
bool AdmobManager::CanShowBanner(int index) {
  PrintStatus("_Banner Show called");
  if (lowRam) {
    PrintStatus("LowRAM");
    return false;
  }
  if (_BannerAdUnit.empty()) {
    PrintStatus("_BannerAdUnit is Null");
    return false;
  }
  if (!in_bounds(index, _bannerViews.size())) {
    PrintStatus(fmt::format("_bannerViews {} is Out of bound", index));
    return false;
  }
  const auto slot = static_cast<std::size_t>(index);
  if (slot >= _BannerAdId.size() || null_or_white_space(_BannerAdId[slot])) {
    PrintStatus("_BannerAdId is IsNullOrWhiteSpace");
    return false;
  }
  if (_bannerShowing[slot]) {
    PrintStatus(std::string("_bannerShowing true _bannerShowing[index] is ") + "True");
    return false;
  }
  // Keeps a request made during a full-screen ad from bringing the banner up early;
  // ShowActiveBanners_Co clears this flag before it asks.
  if (_bannerShowingForAllADs[slot]) {
    PrintStatus(std::string("_bannerShowingForAllADs true_bannerShowingForAllADs[index] is ") + "True");
    return false;
  }
  PrintStatus(fmt::format("_bannerViews {} CanShowBanner is returned true", index));
  return true;
}

// Goes by the wanted flag and not by the view, so a banner that is still loading can be hidden
// too.
bool AdmobManager::CanHideBanner(int index) {
  if (lowRam) {
    PrintStatus("LowRAM");
    return false;
  }
  if (_BannerAdUnit.empty()) {
    PrintStatus("_BannerAdUnit is Null");
    return false;
  }
  if (!in_bounds(index, _bannerViews.size())) {
    PrintStatus(fmt::format("_bannerViews {} is Out of bound", index));
    return false;
  }
  const auto slot = static_cast<std::size_t>(index);
  if (slot >= _BannerAdId.size() || null_or_white_space(_BannerAdId[slot])) {
    PrintStatus("_BannerAdId is IsNullOrWhiteSpace");
    return false;
  }
  if (_bannerShowing[slot]) {
    PrintStatus(fmt::format("_bannerViews {} CanHideBanner is returned true", index));
    return true;
  }
  PrintStatus(std::string("_bannerShowing false _bannerShowing[index] is ") + "False");
  return false;
}

void AdmobManager::Show_BannerAd(int index) {
  if (!CanShowBanner(index)) {
    PrintStatus("CanShowBanner");
    return;
  }
  const auto slot = static_cast<std::size_t>(index);
  // A loaded view that was merely hidden is put back without a new ad request. One whose load is
  // unfinished or failed takes the path below, which replaces it.
  if (_bannerViews[slot] && _bannerLoaded[slot]) {
    _bannerViews[slot]->show();
    _bannerShowing[slot] = true;
    ReportBannerShow(_BannerAdId[slot]);
    return;
  }
  _bannerShowing[slot] = true;
  LoadAndShow_BannerAd(index);
}

void AdmobManager::Hide_BannerAd(int index) {
  PrintStatus("_Banner Hide called");
  if (CanHideBanner(index)) {
    const auto slot = static_cast<std::size_t>(index);
    _bannerShowing[slot] = false;
    // With both flags down, ShowActiveBanners_Co passes the slot by, and the banner stays away
    // until the game asks for it.
    _bannerShowingForAllADs[slot] = false;
    PrintStatus(fmt::format("_bannerShowing[{0}] is {1}", index, bool_text(false)));
    if (_bannerViews[slot]) _bannerViews[slot]->hide();
  } else {
    PrintStatus(fmt::format("CanHideBanner[{0}] is {1}", index, bool_text(CanHideBanner(index))));
  }
}

// Unlike Hide_BannerAd, leaves _bannerShowingForAllADs alone: HideActiveBanners has just set it,
// and the restore finds its slots by it.
void AdmobManager::Hide_BannerAdForADs(int index) {
  PrintStatus("_Banner Hide called");
  if (CanHideBanner(index)) {
    const auto slot = static_cast<std::size_t>(index);
    _bannerShowing[slot] = false;
    if (_bannerViews[slot]) _bannerViews[slot]->hide();
  } else {
    PrintStatus(fmt::format("CanHideBanner {0} is {1}", index, bool_text(CanHideBanner(index))));
  }
}

void AdmobManager::HideActiveBanners() {
  PrintStatus("HideActiveBanners");
  stop_sequence("ShowActiveBanners_Co");  // a restore still waiting is cancelled
  if (!banner_ids_built_) {
    PrintStatus("_BannerAdId is null");
    return;
  }
  for (std::size_t i = 0; i < _bannerShowing.size(); ++i) {
    // A slot still hidden from an earlier full-screen ad is skipped here but keeps its remembered
    // flag. If a second ad opens 0.3 s after the first closed, the pending restore is cancelled,
    // and the one after the second ad still brings that banner back.
    if (!_bannerShowing[i]) continue;
    _bannerShowingForAllADs[i] = true;
    Hide_BannerAdForADs(static_cast<int>(i));
  }
}

// The name must match the one HideActiveBanners passes to stop_sequence, or a pending restore
// could not be cancelled.
void AdmobManager::ShowActiveBanners() { start_sequence("ShowActiveBanners_Co", ShowActiveBanners_Co()); }

engine::Sequence AdmobManager::ShowActiveBanners_Co() {
  // Real time: the game's time may stand still around a full-screen ad.
  co_await engine::wait_real_seconds(0.5);
  // Leaving here keeps the remembered flags, so the restore after the ad now in front still finds
  // its slots.
  if (AnyFullScreenAdShowing()) {
    PrintStatus("AnyFullScreenAdShowing returned False, means Full Screen Already Active", true);
    co_return;
  }
  for (std::size_t i = 0; i < _bannerShowingForAllADs.size(); ++i) {
    if (!_bannerShowingForAllADs[i]) continue;
    // Must be cleared first, because CanShowBanner refuses a slot while this flag is set.
    _bannerShowingForAllADs[i] = false;
    Show_BannerAd(static_cast<int>(i));
  }
}

void AdmobManager::Destroy_BannerAd(int index) {
  PrintStatus("_Banner Destroy Called");
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_BannerAdUnit.empty()) {
    PrintStatus(fmt::format("_BannerAdUnit {} is Null", index));
    return;
  }
  if (!in_bounds(index, _bannerViews.size())) {
    PrintStatus(fmt::format("_bannerViews {} is Out of bound", index));
    return;
  }
  const auto slot = static_cast<std::size_t>(index);
  // Moves the view to the retired list, where it lives until late_update, so this is possible even
  // from one of the view's own handlers. The slot itself stays, empty, and indices keep their
  // meaning.
  retire(_bannerViews[slot]);
  _bannerViews[slot].reset();
  _bannerLoaded[slot] = false;
  _bannerShowing[slot] = false;
  _bannerShowingForAllADs[slot] = false;
}
