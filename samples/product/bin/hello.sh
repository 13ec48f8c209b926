#!/bin/sh
echo "Hello from the Quaverline sample product."
