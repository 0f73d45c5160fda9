#pragma once

// The public half of the maker's release key: installations accept only
// releases whose manifest it verifies. The secret half is kept off this
// repository; `stockctl sign-release` reads it from a file named on its
// command line.
inline constexpr char MakerReleasePublicKey[] = "4L4BY3MnHB08i952Fl9cTB6B9VqkNy50+tlyIGlWhD0=";
