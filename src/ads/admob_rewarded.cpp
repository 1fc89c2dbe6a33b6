// Rewarded ads and rewarded interstitials: one slot per unit of each format,
// preloaded after initialisation (rewarded first), reloaded as soon as their
// ad has been shown. A show passes the caller's `_reward` to the SDK's
// reward handler; `_failed` runs at once when no ad can be shown, before the
// fresh load is asked for. The two formats differ only in their texts, in
// what a bad index does, and in the show records of the rewarded
// interstitial.
#include "ads/admob_manager.h"

#include "platform/game_analytics.h"
#include "platform/world.h"

#include <fmt/format.h>

namespace {

// An empty action is skipped, so a caller may pass nullptr for a callback it does not need.
void run(const AdmobManager::Action& action) {
  if (action) action();
}

// Does nothing in a world without GameAnalytics. Both formats are sent as rewarded_video, so the
// placement text is all that tells them apart in the events.
void send_ad_event(engine::World& world, engine::AdAction action, std::string_view placement) {
  if (auto* ga = world.find<engine::GameAnalytics>())
    ga->add_ad_event(action, engine::AdType::rewarded_video, "Admob", placement);
}

}  // namespace

// --- Rewarded ------------------------------------------------------------------

void AdmobManager::RequestAndLoadRewardedAd(int index) {
  // The same two tests, lowRam and then an empty unit list, open the load, show and destroy
  // methods of both formats, so nothing below them runs for a format that has no units.
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_RewardedAdUnit.empty()) {
    PrintStatus("_RewardedAdUnit is Null");
    return;
  }
  if (!in_bounds(index, RewardedAdId.size())) {
    PrintStatus(fmt::format("Rewarded Ad {} is Out of bound", index));
    return;
  }
  const auto slot = static_cast<std::size_t>(index);
  // The ad ids and the ad slots are separate vectors, and the index was checked against the ids
  // only, hence the second size test. The current ad is given up before the request goes out, so a
  // load asked for over a ready ad loses that ad even if the load then fails.
  if (slot < _rewardedAd.size()) retire(_rewardedAd[slot]);
  engine::MobileAds* ads = sdk();
  if (!ads) return;

  // The SDK may answer long after this call has returned. The callbacks therefore capture a Ref
  // and not `this`, and each one stops when get() yields null because the manager has gone.
  const engine::Ref<AdmobManager> self(this);
  ads->load_rewarded(RewardedAdId[slot], engine::AdRequest{},
                     [self, index, slot](std::unique_ptr<engine::RewardedAd> ad, std::optional<engine::AdError> error) {
    AdmobManager* m = self.get();
    if (!m) return;
    if (error) {
      m->PrintStatus("Rewarded ad failed to load an ad with error : " + error->text(), true);
      return;
    }
    if (!ad) {
      m->PrintStatus("Unexpected error: Rewarded load event fired with null ad and null error.", true);
      return;
    }
    // The slots are checked again because time has passed since the request was made.
    if (slot >= m->_rewardedAd.size()) return;
    // Two loads for one slot can overlap, and the later answer then finds the earlier one's ad
    // here and replaces it.
    m->retire(m->_rewardedAd[slot]);
    // The reference is taken before the move because `ad` is null afterwards. Moving the
    // unique_ptr leaves the ad itself in place, so `loaded` stays valid while the handlers are
    // attached.
    engine::RewardedAd& loaded = *ad;
    m->_rewardedAd[slot] = std::move(ad);

    loaded.events.on_paid = [self, slot](const engine::AdValue& value) {
      AdmobManager* mm = self.get();
      if (mm && slot < mm->RewardedAdId.size()) mm->ReportRevenue(Format::rewarded, mm->RewardedAdId[slot], value);
    };
    loaded.events.on_clicked = [self] {
      if (AdmobManager* mm = self.get()) mm->PrintStatus("Rewarded ad was clicked.");
    };
    loaded.events.on_opened = [self] {
      AdmobManager* mm = self.get();
      if (!mm) return;
      // ShowRewardedAd sets this flag too; on_closed and on_failed_to_open clear it.
      mm->isShowingRewarded = true;
      mm->PrintStatus("Rewarded ad full screen content opened.");
      send_ad_event(mm->world(), engine::AdAction::show, "<RewardedAd>");
    };
    loaded.events.on_closed = [self, index] {
      AdmobManager* mm = self.get();
      if (!mm) return;
      // Cleared before the event is raised, so that a listener to FullScreenAd_Closed already
      // finds the flag down.
      mm->isShowingRewarded = false;
      raise(mm->FullScreenAd_Closed);
      // The closed ad still sits in its slot at this point, so the reload retires it and then asks
      // for the next one.
      mm->RequestAndLoadRewardedAd(index);
      mm->PrintStatus("Rewarded ad full screen content closed.");
      // Sent on every close, whether the reward was earned or not.
      send_ad_event(mm->world(), engine::AdAction::reward_received, "<RewardedAd>");
    };
    // FullScreenAd_Shown is raised as soon as show has been called, before it is known whether the
    // ad opens. A failure must therefore raise FullScreenAd_Closed as well, or listeners that hid
    // something for the ad would never bring it back. `failure` may be null, which leaves the
    // error text empty.
    loaded.on_failed_to_open = [self, index](const engine::AdError* failure) {
      AdmobManager* mm = self.get();
      if (!mm) return;
      mm->isShowingRewarded = false;
      raise(mm->FullScreenAd_Closed);
      mm->RequestAndLoadRewardedAd(index);
      mm->PrintStatus(
          "Rewarded ad failed to open full screen content with error : " + (failure ? failure->text() : std::string()),
          true);
    };
  });
}

void AdmobManager::ShowRewardedAd(int index, Action _reward, Action _failed) {
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_RewardedAdUnit.empty()) {
    PrintStatus("_RewardedAdUnit is Null");
    return;
  }
  if (AnyFullScreenAdShowing()) {
    PrintStatus("AnyFullScreenAdShowing == true");
    return;
  }
  // An index without a slot fails at once and asks for no load, unlike an empty slot further down.
  if (!in_bounds(index, _rewardedAd.size())) {
    run(_failed);
    return;
  }
  // The slot is null until a load has succeeded, so the pointer is tested before can_show is
  // asked.
  engine::RewardedAd* ad = _rewardedAd[static_cast<std::size_t>(index)].get();
  if (ad && ad->can_show()) {
    // The reward callback moves into the SDK's handler and runs only if the SDK reports a reward.
    // `_failed` is not passed on: an ad that cannot open after this point is handled by
    // on_failed_to_open.
    ad->show([reward = std::move(_reward)](const engine::AdReward&) { run(reward); });
    isShowingRewarded = true;
    raise(FullScreenAd_Shown);
    return;
  }
  run(_failed);
  RequestAndLoadRewardedAd(index);
}

// Gives the ad up without asking for another. The slot is filled again by the next load request,
// which may come from a show that finds nothing ready.
void AdmobManager::DestroyRewardedlAd(int index) {
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_RewardedAdUnit.empty()) {
    PrintStatus("_RewardedAdUnit is Null");
    return;
  }
  if (!in_bounds(index, _rewardedAd.size())) return;
  retire(_rewardedAd[static_cast<std::size_t>(index)]);
}

// --- Rewarded interstitials ---------------------------------------------------------

void AdmobManager::RequestAndLoadRewarded_InterstitalAd(int index) {
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_RewardedInterstitalAdUnit.empty()) {
    PrintStatus("_RewardedInterstitalAdUnit is Null");
    return;
  }
  if (!in_bounds(index, RewardedInterstitialAdId.size())) return;
  const auto slot = static_cast<std::size_t>(index);
  // As with the rewarded format, the index was checked against the ids, so the slots need their
  // own test before the old ad is retired.
  if (slot < _rewardedInterstitialAd.size()) retire(_rewardedInterstitialAd[slot]);
  engine::MobileAds* ads = sdk();
  if (!ads) return;

  const engine::Ref<AdmobManager> self(this);
  ads->load_rewarded_interstitial(
      RewardedInterstitialAdId[slot], engine::AdRequest{},
      [self, index, slot](std::unique_ptr<engine::RewardedInterstitialAd> ad, std::optional<engine::AdError> error) {
    AdmobManager* m = self.get();
    if (!m) return;
    if (error) {
      m->PrintStatus("RewardedInterstital ad failed to load with error: " + error->message, true);
      return;
    }
    if (!ad) {
      m->PrintStatus("RewardedInterstital ad failed to load.", true);
      return;
    }
    // From here on the steps match the rewarded load: check the slot again, retire what an
    // overlapping load left there, keep a reference, move the ad in and attach the handlers.
    if (slot >= m->_rewardedInterstitialAd.size()) return;
    m->retire(m->_rewardedInterstitialAd[slot]);
    engine::RewardedInterstitialAd& loaded = *ad;
    m->_rewardedInterstitialAd[slot] = std::move(ad);

    loaded.events.on_paid = [self, slot](const engine::AdValue& value) {
      AdmobManager* mm = self.get();
      // The unit id is looked up when the payment arrives, so the id list is checked again at that
      // time.
      if (mm && slot < mm->RewardedInterstitialAdId.size())
        mm->ReportRevenue(Format::rewarded_interstitial, mm->RewardedInterstitialAdId[slot], value);
    };
    loaded.events.on_clicked = [self] {
      if (AdmobManager* mm = self.get()) mm->PrintStatus("Rewarded interstitial ad was clicked.");
    };
    loaded.events.on_opened = [self] {
      AdmobManager* mm = self.get();
      if (!mm) return;
      mm->isShowingRewardedInterstitial = true;
      mm->PrintStatus("Rewarded interstitial ad full screen content opened.");
      send_ad_event(mm->world(), engine::AdAction::show, "<Rewarded_InterstitialAd>");
    };
    loaded.events.on_closed = [self, index] {
      AdmobManager* mm = self.get();
      if (!mm) return;
      // The flag goes down first, then listeners are told, and only then is the slot loaded again.
      mm->isShowingRewardedInterstitial = false;
      raise(mm->FullScreenAd_Closed);
      mm->RequestAndLoadRewarded_InterstitalAd(index);
      mm->PrintStatus("Rewarded interstitial ad full screen content closed.");
      send_ad_event(mm->world(), engine::AdAction::reward_received, "<Rewarded_InterstitialAd>");
    };
    loaded.on_failed_to_open = [self, index](const engine::AdError* failure) {
      AdmobManager* mm = self.get();
      if (!mm) return;
      mm->isShowingRewardedInterstitial = false;
      // Balances the FullScreenAd_Shown that ShowRewardedInterstitalAd has raised for an ad that
      // never opened.
      raise(mm->FullScreenAd_Closed);
      mm->RequestAndLoadRewarded_InterstitalAd(index);
      mm->PrintStatus("Rewarded interstitial ad failed to open full screen content with error : " +
                          (failure ? failure->text() : std::string()),
                      true);
    };
      });
}

void AdmobManager::ShowRewardedInterstitalAd(int index, Action _reward, Action _failed) {
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_RewardedInterstitalAdUnit.empty()) {
    PrintStatus("_RewardedInterstitalAdUnit is Null");
    return;
  }
  if (AnyFullScreenAdShowing()) {
    PrintStatus("AnyFullScreenAdShowing == true");
    return;
  }
  if (!in_bounds(index, _rewardedInterstitialAd.size())) {
    run(_failed);
    PrintStatus("Rewarded_Interstitalad is not ready yet, failed.");
    return;
  }
  const auto slot = static_cast<std::size_t>(index);
  engine::RewardedInterstitialAd* ad = _rewardedInterstitialAd[slot].get();
  if (ad && ad->can_show()) {
    ad->show([reward = std::move(_reward)](const engine::AdReward&) { run(reward); });
    isShowingRewardedInterstitial = true;
    raise(FullScreenAd_Shown);
    // The index was checked against the slots, not the ids, so the id needs its own test. The
    // record is made when the show is requested, without waiting for on_opened.
    if (slot < RewardedInterstitialAdId.size()) ReportRewardedInterstitialShow(RewardedInterstitialAdId[slot]);
    return;
  }
  run(_failed);
  RequestAndLoadRewarded_InterstitalAd(index);
}

void AdmobManager::DestroyRewarded_InterstitalAd(int index) {
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_RewardedInterstitalAdUnit.empty()) {
    PrintStatus("_RewardedInterstitalAdUnit is Null");
    return;
  }
  // A bad index is ignored without a message, and no reload follows a destroy.
  if (!in_bounds(index, _rewardedInterstitialAd.size())) return;
  retire(_rewardedInterstitialAd[static_cast<std::size_t>(index)]);
}
