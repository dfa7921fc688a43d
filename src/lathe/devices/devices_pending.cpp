// Placeholders of the lathe devices and parts loader (subsystem 15): turret,
// chuck, presetter arm, door, bar feeders, tailstock and the parts loader.
// None stands here yet: the LATHE calls no device routine of its own before
// the device issues land.
