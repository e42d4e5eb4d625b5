// The zalmer_art library: its content is the Qt resource "artwork", the
// pictures drawn by artgen, compiled by rcc into an object library that is
// linked into every program using zalmer_art. Linking is enough; the resource
// registers itself at start-up (Q_INIT_RESOURCE(artwork) may be called too
// and does no harm). This file only gives the library a source of its own.
