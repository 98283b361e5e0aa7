// The core is free of X: this header belongs to the X side only.
#error "the core includes an X or image-library header"
