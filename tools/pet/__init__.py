"""Turns a story file and its photos into a saver that carries them (see make-pet)."""
