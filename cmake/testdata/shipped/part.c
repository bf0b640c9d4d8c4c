/* Takes no arguments and returns zero, with no other effect. */
int kiv_fixture_part(void) { return 0; }
