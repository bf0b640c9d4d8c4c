// A piece of a "simulator" for the shipped-code check's fixture: a function
// in the simulator's namespace, one of its own namespace's, and one of the
// service's namespace that only the archive's definition gives away.
namespace kiv::tsf::sim {
namespace {

[[gnu::noinline]] int hidden_step(int n) { return n + 1; }

}  // namespace

int fixture_step(int n) { return hidden_step(n) * 3; }

}  // namespace kiv::tsf::sim

namespace kiv::tsf {

int fixture_plain(int n) { return n * 2; }

}  // namespace kiv::tsf
