/*
 * Keeps the notification-area icon, checks for updates and polls announcements, both at start-up
 * and on timers. The loop's thread handles every message and does all the work with the icon, menu
 * and boxes. Workers only fill slots in state_ and post a message, and the handler for that
 * message reads the slots. A busy flag for each kind of work keeps a second worker from starting
 * while one runs. A requested install or a close message ends the loop, and the icon is then
 * removed.
 */
#include "app/src/modes/tray_updater.h"

#include <exception>
#include <thread>

#include "app/src/online/version.h"
#include "app/src/update/tray_notices.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace {

std::u16string fitted_tip(const std::string& tip) { return fit_to_field(tip, kTipField); }

// Runs a worker's body and then its hand-over, which clears the busy flag
// and posts the result, even when the body failed unexpectedly: a flag
// left set would stop every later check.
void run_worker(const std::function<void()>& body, const std::function<void()>& hand_over) {
  try {
    body();
  } catch (...) {
    // The thread's boundary: the slots keep what they had.
  }
  hand_over();
}

}  // namespace

bool ThreadWorkers::start(std::function<void()> work) {
  try {
    // The std::thread constructor throws when the system cannot make a thread; false then lets the
    // caller clear its busy flag.
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string latest_version_text() { return "You\u2019re using the latest Kiv (" + std::string(kOwnVersion) + ")."; }

std::string restart_item_text(std::string_view version) {
  return "Restart to update (Kiv " + std::string(version) + ")";
}

void TrayUpdater::run() {
  start();
  parts_.loop.run([this](const TrayMessage& message) { handle(message); });
  finish();
}

void TrayUpdater::start() {
  parts_.host.add_icon(fitted_tip(tooltip()));
  // Set before the workers start, because the handlers of their results skip the tip and the
  // balloons while it is unset.
  state_.icon.set(true);
  start_update_check(false);
  start_broadcast_fetch();
  parts_.loop.set_timer(kAnnouncementTimer, kAnnouncementPeriod);
  parts_.loop.set_timer(kUpdateTimer, kUpdatePeriod);
}

void TrayUpdater::finish() { remove_icon_if_set(); }

void TrayUpdater::remove_icon_if_set() {
  // The slot stays set, so a close message comes through here twice, once from handle() and once
  // from finish().
  if (state_.icon_set()) parts_.host.remove_icon();
}

std::string TrayUpdater::tooltip() const {
  // Only a staged installer changes the tip; a release that is merely available leaves the plain
  // one.
  if (std::optional<Ready> staged = state_.staged_update.copy()) return update_tooltip(staged->version, true);
  return std::string(kPlainTip);
}

void TrayUpdater::handle(const TrayMessage& message) {
  using Kind = TrayMessage::Kind;
  switch (message.kind) {
    case Kind::kClose:
      remove_icon_if_set();
      parts_.loop.quit();
      return;
    case Kind::kEndSession:
      // Zero means the logon goes on after all, so the icon stays.
      if (message.value == 0) return;
      // Done here because ending the process does not go through finish().
      remove_icon_if_set();
      parts_.end_process(0);
      return;
    case Kind::kTimer:
      if (message.value == kUpdateTimer) start_update_check(false);
      if (message.value == kAnnouncementTimer) start_broadcast_fetch();
      return;
    case Kind::kIcon: on_icon(message.value); return;
    case Kind::kUpdateChecked: on_update_checked(message.value == 1); return;
    case Kind::kAnnouncementPolled: on_announcement(); return;
    case Kind::kShellRestarted:
      // Adds the icon only if it was there before, with a tip made afresh so that a staged version
      // still shows.
      if (state_.icon_set()) parts_.host.add_icon(fitted_tip(tooltip()));
      return;
  }
}

void TrayUpdater::on_icon(uint32_t event) {
  if (event == kIconSelect || event == kIconKeySelect || event == kIconContextMenu) {
    show_menu();
  } else if (event == kIconBalloonClick) {
    parts_.open_main_app();
  }
}

std::vector<MenuItem> TrayUpdater::menu_items() {
  std::optional<Ready> staged = state_.staged_update.copy();
  // The slot is empty until a check has filled it, so the updater is asked as well; an update
  // staged earlier is then offered at once.
  if (!staged) staged = parts_.updater.staged_update();
  std::vector<MenuItem> items;
  if (staged) {
    items.push_back({kRestartCommand, restart_item_text(staged->version), true, false});
  } else if (state_.checking_update.load()) {
    // Shown but disabled while a check runs, so the user sees why it cannot be picked.
    items.push_back({kCheckCommand, std::string(kCheckingItem), false, false});
  } else {
    items.push_back({kCheckCommand, std::string(kCheckItem), true, false});
  }
  items.push_back({0, "", true, true});
  items.push_back({kOpenCommand, std::string(kOpenItem), true, false});
  return items;
}

void TrayUpdater::show_menu() {
  const std::vector<MenuItem> items = menu_items();
  const std::optional<int> picked = parts_.host.show_menu(items);
  if (!picked) return;
  // Only what the menu offered, enabled, counts as a choice.
  bool offered = false;
  // An id from a disabled line does not pass: kCheckCommand is ignored when the menu was built
  // during a check.
  for (const MenuItem& item : items) offered |= !item.separator && item.enabled && item.id == *picked;
  if (!offered) return;
  switch (*picked) {
    case kCheckCommand: start_update_check(true); return;
    case kOpenCommand: parts_.open_main_app(); return;
    case kRestartCommand:
      if (std::optional<std::string> failure = install()) {
        (void)parts_.host.show_box({*failure, std::string(kUpdatesCaption), BoxIcon::kError});
      }
      return;
    default: return;
  }
}

// Returns none when the install was requested, and otherwise the text to show. Success also quits
// the loop, so the caller should do nothing more with the icon; after a failure the updater
// carries on.
std::optional<std::string> TrayUpdater::install() {
  const bool window = app_is_running(parts_.processes);
  core::Status requested = parts_.installs.request_update_install(window);
  if (requested) {
    parts_.loop.quit();
    return std::nullopt;
  }
  return requested.error().detail;
}

void TrayUpdater::start_update_check(bool manual) {
  // exchange() returns the old value, so true means a check is already running and this one is
  // dropped. That holds for a manual one too, which then gets no answer of its own.
  if (state_.checking_update.exchange(true)) return;
  if (!parts_.workers.start([this, manual] { update_check_thread(manual); })) {
    state_.checking_update.store(false);
  }
}

void TrayUpdater::start_broadcast_fetch() {
  if (state_.fetching_announcement.exchange(true)) return;
  if (!parts_.workers.start([this] { broadcast_thread(); })) state_.fetching_announcement.store(false);
}

void TrayUpdater::update_check_thread(bool manual) {
  run_worker(
      [this, manual] {
        if (manual) {
          CheckResult checked = parts_.updater.check_and_download_update();
          if (!checked) {
            // After a failed manual check nothing counts as staged, while available_update keeps
            // its earlier value. The return keeps the error text from being replaced by the
            // "latest" text below.
            state_.staged_update.set(std::nullopt);
            state_.message.set(checked.error().detail);
            return;
          }
          const std::optional<UpdateFound>& found = *checked;
          state_.available_update.set(found ? std::optional(found->manifest) : std::nullopt);
          state_.staged_update.set(found ? found->ready : std::nullopt);
        } else {
          std::optional<UpdateManifest> manifest = parts_.updater.fetch_update_manifest();
          // A manifest for the running version or an older one is dropped, which empties both
          // slots below and so shows no balloon.
          if (manifest && !is_newer_version(manifest->version)) manifest.reset();
          std::optional<Ready> ready;
          // When this yields nothing, the newer release is still kept as available, and the user
          // gets the balloon for an update that is not staged.
          if (manifest) ready = parts_.updater.download_update(*manifest);
          state_.available_update.set(std::move(manifest));
          state_.staged_update.set(std::move(ready));
        }
        if (manual && !state_.staged_update.copy()) state_.message.set(latest_version_text());
      },
      [this, manual] {
        // Cleared before posting, so the menu offers the check again by the time the result is
        // handled. A new check may therefore start in between and change the slots.
        state_.checking_update.store(false);
        parts_.loop.post({TrayMessage::Kind::kUpdateChecked, manual ? 1u : 0u});
      });
}

void TrayUpdater::on_update_checked(bool manual) {
  if (manual) {
    // A manual check that staged an update installs it straight away, without asking again.
    if (state_.staged_update.copy()) {
      std::optional<std::string> failure = install();
      if (!failure) return;
      // The install could not be requested, so the tip must not go on announcing a restart; the
      // reason goes into the box below.
      state_.staged_update.set(std::nullopt);
      state_.message.set(std::move(failure));
    }
    // take() empties the slot, so a text is shown once and cannot turn up after a later check.
    if (std::optional<std::string> message = state_.message.take()) {
      (void)parts_.host.show_box({*message, std::string(kUpdatesCaption), BoxIcon::kInformation});
    }
  }
  if (!state_.icon_set()) return;
  TrayChange tip;
  tip.tip = fitted_tip(tooltip());
  (void)parts_.host.modify(tip);
  // A staged update goes before one that is only available, so at most one balloon is shown for a
  // check.
  if (std::optional<Ready> staged = state_.staged_update.copy()) {
    show_update_balloon(parts_.host, parts_.updater.folder(), staged->version, staged->notes, true);
  } else if (std::optional<UpdateManifest> available = state_.available_update.copy()) {
    show_update_balloon(parts_.host, parts_.updater.folder(), available->version, available->notes, false);
  }
}

void TrayUpdater::broadcast_thread() {
  run_worker(
      [this] {
        (void)parts_.broadcasts.fetch();
        // What is pending is asked for whatever the fetch returned, so a failed poll does not by
        // itself hide an announcement.
        state_.announcement.set(parts_.broadcasts.tray_pending());
      },
      [this] {
        state_.fetching_announcement.store(false);
        parts_.loop.post({TrayMessage::Kind::kAnnouncementPolled, 0});
      });
}

void TrayUpdater::on_announcement() {
  // Copied, not taken: the slot keeps its value until the next poll replaces it.
  const std::optional<Broadcast> pending = state_.announcement.copy();
  if (!pending || !state_.icon_set()) return;
  (void)parts_.broadcasts.notify_tray(*pending, [this](const Broadcast& shown) {
    // The balloon's own result goes back to notify_tray().
    return show_broadcast_balloon(parts_.host, shown.title, shown.body);
  });
}

}  // namespace kiv::app
