# Filled in by the work on the application core.
