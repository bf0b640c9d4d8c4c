/*
 * Fills in the file store and engine builder when the composition root left them out, builds the
 * engine on first request and deletes history past its retention. Pruning takes settings, clock
 * and store from the AppState it is given, so substituted services apply there too.
 */
#include "app/src/state/app_state.h"

#include <algorithm>

#include "app/src/state/stored_settings.h"
#include "core/src/suggest/engine_data.h"

namespace kiv::app {

std::shared_ptr<core::Engine> init_app_engine() { return core::builtin_engine(std::nullopt); }

AppState::AppState(std::filesystem::path data_folder, std::filesystem::path fonts_folder,
                   std::unique_ptr<core::HistoryStore> history, AppServices services)
    : data_folder_(std::move(data_folder)),
      fonts_folder_(std::move(fonts_folder)),
      history_(std::move(history)),
      services_(std::move(services)) {
  if (!services_.files) services_.files = core::posix_file_store();
}

AppState::~AppState() = default;

const std::shared_ptr<core::Engine>& AppState::engine() {
  return engine_.get_or_init([this] {
    return services_.make_engine ? services_.make_engine() : init_app_engine();
  });
}

void prune_history(AppState& state) {
  const uint32_t retention = read_settings_file(*state.files(), state.data_folder()).history_retention_days;
  if (retention == 0) return;
  core::HistoryStore* store = state.history_store();
  if (store == nullptr) return;
  const double now = std::chrono::duration<double>(state.now().time_since_epoch()).count();
  // With a retention of 7 and now at 1,700,000,000 s, the cut-off is 1,700,000,000 - 604,800 =
  // 1,699,395,200. A clock before 1970 counts as 0.
  const double cutoff = std::max(now, 0.0) - static_cast<double>(retention) * 86400.0;
  store->delete_older_than(cutoff);
}

}  // namespace kiv::app
