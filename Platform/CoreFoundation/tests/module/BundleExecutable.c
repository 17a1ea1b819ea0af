/* A minimal bundle executable for the bundle tests. */
int PFTestBundleValue = 7;

int PFTestBundleAnswer(void) {
  return 42;
}
