// Placeholders of lathe conversational programming (subsystem 17): the lathe
// page, its tab tree and screens, the profile editor and the recorder. None
// stands here yet: the LATHE shows the common conversational page until the
// lathe conversational issues land.
