/*
 * Builds the online services and lends some of them out as plain pointers. Members are initialised
 * in the order the struct declares them, which puts clocks, time-outs and client before the
 * account and feed that refer to them.
 */
#include "app/src/account/online_parts.h"

#include "app/src/online/named_lock.h"
#include "app/src/online/trust.h"
#include "app/src/online/web_client.h"

namespace kiv::app {

OnlineParts::OnlineParts(const core::EnvLookup& env, const std::filesystem::path& data_folder)
    : web(system_web_client(builtin_trust_pem(), timeouts.connect_cap)),
      locks(system_named_locks(env, data_folder, monotonic_clock)),
      account(*web, wall_clock, timeouts, random, data_folder, env),
      broadcasts(*web, *locks, wall_clock, timeouts, data_folder, env) {}

void OnlineParts::lend_to(AppServices& services) {
  services.wall_clock = &wall_clock;
  services.account = &account;
  services.broadcasts = &broadcasts;
}

}  // namespace kiv::app
