# Filled in by the work on the firmware update.
