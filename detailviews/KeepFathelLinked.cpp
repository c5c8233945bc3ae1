// Compiled into every program that links Fathel. Nothing in such a program calls the library, and
// a linker that drops unreferenced libraries (--as-needed, the default of many toolchains) would
// drop it and with it the module's registration. This reference keeps it.
void qml_register_types_Peltrax_Fathel();

[[maybe_unused]] __attribute__((used)) static void (*const keepFathelLinked)() =
    &qml_register_types_Peltrax_Fathel;
