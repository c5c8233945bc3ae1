#pragma once

// Shows the device-details panel without a device and prints what it shows; returns the exit code.
int runPanelHost(int argc, char *argv[]);
