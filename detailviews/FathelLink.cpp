// Linked into every program that links Fathel through its CMake package or its pkg-config file.
// Such a program calls nothing of the library, so a linker that drops libraries no object refers to
// (--as-needed, the default of many toolchains) would drop it, and with it the registration of the
// module that loading it performs. This object refers to the library; an object file on the link
// line is always linked, whatever flags and order the rest of the line has.
void qml_register_types_Peltrax_Fathel();

namespace {

struct FathelLink
{
    FathelLink()
    {
        // The address is read, not called: loading the library has registered the module already.
        // Read at start-up, so that no section garbage collection drops the reference.
        void (*volatile registration)() = &qml_register_types_Peltrax_Fathel;
        static_cast<void>(registration);
    }
};

const FathelLink fathelLink;

} // namespace
