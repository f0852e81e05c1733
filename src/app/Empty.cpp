// Placeholder so the UI library exists before its first widget.
