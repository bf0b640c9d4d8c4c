// The fixture library that the shipped-code check must refuse: it calls
// into leaked_sim.cc, which the linker then carries into it.
namespace kiv::tsf {
int fixture_plain(int n);
namespace sim {
int fixture_step(int n);
}  // namespace sim

int fixture_library_entry(int n) { return fixture_plain(n) + sim::fixture_step(n); }

}  // namespace kiv::tsf
