# Filled in by the work on crash dumps.
