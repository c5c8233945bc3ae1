# Filled in by the work on device discovery.
