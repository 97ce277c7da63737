"""Turns a story file and a folder of photos into the content of a saver (see make-pet)."""
